#pragma once
// A throw-away certificate authority and a server certificate it signed for 127.0.0.1 and localhost,
// made with the openssl tool the first time a test asks, in the test's temporary folder.
#include <string>

namespace dk::test {

struct TestCertificates {
    std::string caFile;  // PEM, the authority a client should trust
    std::string certFile;  // PEM, the server's certificate
    std::string keyFile;  // PEM, the server's key
    std::string otherCaFile;  // PEM, an authority that signed nothing here
    std::string error;  // why they could not be made; empty when they were

    bool ok() const { return error.empty(); }
};

// Made once per process.
const TestCertificates& testCertificates();

}  // namespace dk::test
