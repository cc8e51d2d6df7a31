#pragma once
// Certificates made for a test with the openssl command, in a temp folder removed with the
// object: two authorities ("ca", "other"), a server certificate for 127.0.0.1 ("server") and
// one for another host ("elsewhere"), both from "ca".

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/TestSupport.h"

namespace tavemo::test {

class TestCertificates {
 public:
  TestCertificates() {
    std::filesystem::create_directories(dir_);
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string ca = "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
    made_ = run("openssl req -x509 " + key + " -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA " + ca) &&
            run("openssl req -x509 " + key + " -keyout other.key -out other.pem -days 2 -subj /CN=OtherCA " + ca);
    for (const auto& [name, san] : {std::pair<std::string, std::string>{"server", "IP:127.0.0.1"},
                                    {"elsewhere", "DNS:elsewhere.example"}}) {
      writeFile(dir_ / (name + ".ext"), "subjectAltName=" + san + "\n");
      made_ = made_ && run("openssl req " + key + " -keyout " + name + ".key -out " + name + ".csr -subj /CN=" + name) &&
              run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " +
                  name + ".pem -extfile " + name + ".ext");
    }
  }
  ~TestCertificates() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // False when the openssl command could not make them.
  bool made() const { return made_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path pem(const std::string& name) const { return dir_ / (name + ".pem"); }
  std::filesystem::path key(const std::string& name) const { return dir_ / (name + ".key"); }

 private:
  static inline int count_ = 0;
  bool run(const std::string& command) const {
    return std::system(("cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("tavemo-tls-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
  bool made_ = false;
};

}  // namespace tavemo::test
