# Fails when a source file includes a layer above its own. The layers, lowest first:
#   core (the logic and the ports) -> app (controller and pipeline, no widgets) -> l10n -> ui -> features
#   -> shell (home shell, application root, tray, entry); host sits above them all in a target of its own.
# core includes by paths below core/ ("queue/…"); every other layer by paths from the project root.
#   cmake -DROOT=<source dir> -P CheckLayers.cmake
set(layers core app l10n ui features shell)
set(core_forbidden app l10n ui features shell host)
set(app_forbidden l10n ui features shell host)
set(l10n_forbidden ui features shell host)
set(ui_forbidden features shell host)
set(features_forbidden shell host)
set(shell_forbidden host)

set(violations "")
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
    list(JOIN ${layer}_forbidden "|" above)
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})/")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH shown "${ROOT}" "${file}")
            string(STRIP "${line}" line)
            string(APPEND violations "  ${shown}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "A layer includes one above it:\n${violations}")
endif()
