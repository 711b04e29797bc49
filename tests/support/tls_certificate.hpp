#pragma once
// A self-signed certificate for 127.0.0.1, made for one test with the
// openssl tool: no authority vouches for it, so a browser must refuse it.

#include <filesystem>

namespace brindlex::support {

// The certificate and its key in one PEM file inside `folder`.
std::filesystem::path make_self_signed_certificate(const std::filesystem::path& folder);

}  // namespace brindlex::support
