# What the layers' targets cannot hold (each sees only its own folders and those below it, and only ui
# and above link Qt Widgets; see app/CMakeLists.txt). Fails when:
#   - a feature includes another feature (features/status must not include features/setup);
#   - a file includes by a relative path ("../ui/Theme.h" is found beside the file, whatever the target);
#   - core, app or l10n names a Qt module they do not link (<QtWidgets/QWidget> is found through the
#     folder all Qt modules share).
#   cmake -DROOT=<source dir> -P CheckLayers.cmake
set(violations "")
function(check_files list_name pattern why)
    foreach(file IN LISTS ${list_name})
        file(STRINGS "${file}" lines REGEX "${pattern}")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH shown "${ROOT}" "${file}")
            string(STRIP "${line}" line)
            string(APPEND violations "  ${shown}: ${line} (${why})\n")
        endforeach()
    endforeach()
    set(violations "${violations}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE all "${ROOT}/core/*.h" "${ROOT}/core/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp"
     "${ROOT}/l10n/*.h" "${ROOT}/l10n/*.cpp" "${ROOT}/ui/*.h" "${ROOT}/ui/*.cpp" "${ROOT}/features/*.h"
     "${ROOT}/features/*.cpp" "${ROOT}/shell/*.h" "${ROOT}/shell/*.cpp")
check_files(all "^[ \t]*#[ \t]*include[ \t]*\"[.][.]/" "a relative path")

file(GLOB_RECURSE below_widgets "${ROOT}/core/*.h" "${ROOT}/core/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp"
     "${ROOT}/l10n/*.h" "${ROOT}/l10n/*.cpp")
check_files(below_widgets "^[ \t]*#[ \t]*include[ \t]*<Qt(Widgets|Gui|Svg)/" "a module of the layers above")

file(GLOB features LIST_DIRECTORIES true "${ROOT}/features/*")
foreach(feature IN LISTS features)
    if(IS_DIRECTORY "${feature}")
        get_filename_component(name "${feature}" NAME)
        file(GLOB_RECURSE feature_files "${feature}/*.h" "${feature}/*.cpp")
        check_files(feature_files "^[ \t]*#[ \t]*include[ \t]*\"features/([^/]*)/" "another feature")
        # The pattern above matches this feature's own includes too: those are dropped again.
        string(REGEX REPLACE "  [^\n]*\"features/${name}/[^\n]*\n" "" violations "${violations}")
    endif()
endforeach()

if(violations)
    message(FATAL_ERROR "A layer includes what it must not:\n${violations}")
endif()
