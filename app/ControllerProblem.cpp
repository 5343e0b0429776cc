/*
 * Builds the two kinds of problem, each filling the one optional that fits, and keeps in text_
 * what text() returns: a refusal's code or a failure's wording.
 */
#include "app/ControllerProblem.h"

#include "app/ControllerErrors.h"

namespace quillmora {

ControllerProblem ControllerProblem::refused(StartRefusal refusal) {
    ControllerProblem problem;
    problem.refusal_ = refusal;
    problem.text_ = QString(codeOf(refusal));
    return problem;
}

ControllerProblem ControllerProblem::failed(Failure failure, std::optional<QString> text) {
    ControllerProblem problem;
    // Read before the move on the next line, which may leave failure.detail empty.
    problem.text_ = text.value_or(failure.detail);
    problem.failure_ = std::move(failure);
    return problem;
}

QString ControllerProblem::text() const {
    return text_;
}

QLatin1StringView ControllerProblem::codeOf(StartRefusal refusal) {
    switch (refusal) {
        case StartRefusal::MissingSetup:
            return controller_errors::kMissingSetup;
        case StartRefusal::WatchFolderMissing:
            return controller_errors::kWatchFolderMissing;
        case StartRefusal::WatchFolderNoAccess:
            return controller_errors::kWatchFolderNoAccess;
        case StartRefusal::NoFileTypesSelected:
            return controller_errors::kNoFileTypesSelected;
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new one lacks its case.
    return {};
}

}  // namespace quillmora
