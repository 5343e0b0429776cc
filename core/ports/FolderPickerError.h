/*
 * Carries a folder dialog's failure text as a runtime error, readable through what().
 */
#pragma once

#include <stdexcept>
#include <string>

namespace quillmora {

class FolderPickerError : public std::runtime_error {
public:
    explicit FolderPickerError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillmora
