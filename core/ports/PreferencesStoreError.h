#pragma once

#include <stdexcept>
#include <string>

namespace quillmora {

// A failure of the per-user preferences store (opening, reading or writing).
class PreferencesStoreError : public std::runtime_error {
public:
    explicit PreferencesStoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillmora
