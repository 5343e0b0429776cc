/*
 * Restricts the process's access to what it creates and, on Linux, its dumps; existing folders
 * need their own pass, because a umask affects only later creations.
 */
#include "host/ProcessHardening.h"

#include <sys/stat.h>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

#include <QStringList>
#include <QtGlobal>

#include "common/PrivateFiles.h"

namespace quillmora {

bool ProcessHardening::releaseBuild() {
#if defined(NDEBUG)
    return true;
#else
    return false;
#endif
}

void ProcessHardening::apply(bool release) {
    umask(077);
#if defined(Q_OS_LINUX)
    // Unset or non-numeric text reads as 0 here.
    if (release && qEnvironmentVariableIntValue(kAllowCoreDumps) != 1) {
        prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    }
#else
    Q_UNUSED(release)
#endif
}

void ProcessHardening::tightenFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        PrivateFiles::tightenFolder(folder);
    }
}

}  // namespace quillmora
