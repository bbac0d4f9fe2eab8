// Fetching over TLS with WinINet's certificate checks on, against the loopback HTTPS servers of
// tests/win/tls/run.sh, which passes their ports and the test CA in the environment.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/fetch.h"

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The test CA in the current user's trusted roots. WinINet's chain engine reads the roots once
// per process, so run.sh installs the CA in a process of its own before the tests and removes
// it in another after them; these two are disabled for every other run.
std::vector<BYTE> testCa() {
  std::ifstream file(environment("VANTREL_TLS_CA"), std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
}

HCERTSTORE openRoots() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
}

// The test CA as the roots hold it, or null.
PCCERT_CONTEXT installedCa(HCERTSTORE roots, const std::vector<BYTE>& der) {
  PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                       static_cast<DWORD>(der.size()));
  if (!wanted) return nullptr;
  PCCERT_CONTEXT found = CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0,
                                                    CERT_FIND_EXISTING, wanted, nullptr);
  CertFreeCertificateContext(wanted);
  return found;
}

TEST(TlsTestCa, DISABLED_Install) {
  const std::vector<BYTE> der = testCa();
  ASSERT_FALSE(der.empty()) << environment("VANTREL_TLS_CA");
  HCERTSTORE roots = openRoots();
  ASSERT_TRUE(roots) << GetLastError();
  EXPECT_TRUE(CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(),
                                               static_cast<DWORD>(der.size()),
                                               CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      << GetLastError();
  EXPECT_TRUE(CertControlStore(roots, 0, CERT_STORE_CTRL_COMMIT, nullptr)) << GetLastError();
  CertCloseStore(roots, 0);
}

TEST(TlsTestCa, DISABLED_Remove) {
  HCERTSTORE roots = openRoots();
  ASSERT_TRUE(roots) << GetLastError();
  if (PCCERT_CONTEXT ca = installedCa(roots, testCa())) {
    EXPECT_TRUE(CertDeleteCertificateFromStore(ca)) << GetLastError();  // frees the context
  }
  CertControlStore(roots, 0, CERT_STORE_CTRL_COMMIT, nullptr);
  CertCloseStore(roots, 0);
}

class TlsOverWinInet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (environment("VANTREL_TLS_CA").empty()) GTEST_SKIP() << "run by tests/win/tls/run.sh";
    HCERTSTORE roots = openRoots();
    ASSERT_TRUE(roots);
    PCCERT_CONTEXT ca = installedCa(roots, testCa());
    CertCloseStore(roots, 0);
    ASSERT_TRUE(ca) << "the test CA is not among the trusted roots";
    CertFreeCertificateContext(ca);
  }

  // By name: the servers' certificates name localhost (Wine matches a server name only against
  // the certificate's DNS names, never its IP addresses).
  static std::string url(const char* portVariable) {
    return "https://localhost:" + environment(portVariable) + "/vtrq.txt";
  }
};

TEST_F(TlsOverWinInet, AServerWhoseCertificateChainsToATrustedRootIsRead) {
  EXPECT_EQ(fetchPage(url("VANTREL_TLS_GOOD_PORT"), "", "", "", "", "", "", 20),
            bytesOf("vantrelver[1.0] tls-good"));
}

TEST_F(TlsOverWinInet, ASelfSignedServerFails) {
  EXPECT_TRUE(fetchPage(url("VANTREL_TLS_SELF_PORT"), "", "", "", "", "", "", 20).empty());
}

TEST_F(TlsOverWinInet, AServerWhoseCertificateNamesAnotherHostFails) {
  EXPECT_TRUE(fetchPage(url("VANTREL_TLS_OTHER_PORT"), "", "", "", "", "", "", 20).empty());
}

TEST_F(TlsOverWinInet, APlainRequestToATlsPortGetsNoPage) {
  // The secure flag is what makes it TLS: the same address with http:// reads nothing.
  const std::string plain = "http://localhost:" + environment("VANTREL_TLS_GOOD_PORT") + "/";
  EXPECT_TRUE(fetchPage(plain, "", "", "", "", "", "", 20).empty());
}

}  // namespace
