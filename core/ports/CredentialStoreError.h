#pragma once

#include <stdexcept>
#include <string>

namespace quillmora {

// The credential store refused or failed an access (locked keyring, no backend, no answer in time).
class CredentialStoreError : public std::runtime_error {
public:
    explicit CredentialStoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillmora
