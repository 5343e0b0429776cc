#pragma once

namespace quillmora {

// Port: starts the app with the user's session (an autostart entry on Linux, a login item on macOS).
// The system's own record is the truth, so a change made elsewhere shows here.
class SessionAutostart {
public:
    virtual ~SessionAutostart() = default;
    virtual bool isEnabled() const = 0;
    // False when the system's record could not be changed.
    virtual bool setEnabled(bool enabled) = 0;
};

}  // namespace quillmora
