#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

#include "common/Failure.h"

namespace quillmora {

enum class StartRefusal { MissingSetup, WatchFolderMissing, WatchFolderNoAccess, NoFileTypesSelected };

// What stands in the way as the controller last reported it: a start it refused, or a failure (of a
// scan or an upload). Screens go by the refusal or the failure's kind, never by its text.
class ControllerProblem {
public:
    static ControllerProblem refused(StartRefusal refusal);
    // `text`: how the log says it, the failure's detail when none is given.
    static ControllerProblem failed(Failure failure, std::optional<QString> text = std::nullopt);

    const std::optional<StartRefusal>& refusal() const { return refusal_; }
    const std::optional<Failure>& failure() const { return failure_; }
    bool is(StartRefusal refusal) const { return refusal_ == refusal; }
    // A refusal's code ("err_missing_setup"), or the failure's text.
    QString text() const;
    static QLatin1StringView codeOf(StartRefusal refusal);

    bool operator==(const ControllerProblem& other) const = default;

private:
    std::optional<StartRefusal> refusal_;
    std::optional<Failure> failure_;
    QString text_;
};

}  // namespace quillmora
