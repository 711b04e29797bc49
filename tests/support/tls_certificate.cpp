#include "support/tls_certificate.hpp"

#include <stdexcept>

#include "support/child_process.hpp"
#include "support/text_files.hpp"

namespace brindlex::support {

std::filesystem::path make_self_signed_certificate(const std::filesystem::path& folder) {
  const auto key = folder / "key.pem";
  const auto certificate = folder / "certificate.pem";
  const auto made = run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key.string(),
                              "-out", certificate.string()},
                             {{"PATH", "/usr/bin:/bin"}}, Deadline(60s));
  // Three failures meet here: no end before the deadline, death by a signal and a non-zero exit
  // code.
  if (!made || !made->status.exited || made->status.code != 0) throw std::runtime_error("openssl req failed");
  const auto both = folder / "server.pem";
  write_file(both, read_file(certificate) + read_file(key));
  return both;
}

}  // namespace brindlex::support
