/*
 * Makes test certificates by running the openssl command-line tool. It finds the tool on PATH,
 * then in a fresh temporary folder it creates two self-signed authorities and a server key with a
 * signing request, and signs that request with the first authority. The first step that fails
 * stops the run and leaves its message in error. A function-local static builds the set once per
 * process.
 */
#include "tests/support/TestCertificates.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {

namespace {

// Tries each colon-separated PATH folder in order, and falls back to /usr/bin and /bin when PATH
// is unset. An empty result means no executable openssl was found.
std::string findOpenssl() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/openssl";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

TestCertificates make() {
    TestCertificates certs;
    const std::string openssl = findOpenssl();
    if (openssl.empty()) {
        certs.error = "the openssl tool is not installed";
        return certs;
    }
    const std::string dir = makeTempDir("test-ca");
    certs.caFile = dir + "/ca.pem";
    certs.certFile = dir + "/server.pem";
    certs.keyFile = dir + "/server.key";
    certs.otherCaFile = dir + "/other-ca.pem";
    writeFile(dir + "/server.ext",
              "basicConstraints=critical,CA:FALSE\n"
              "keyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Puts the EC key options right after the subcommand, so {"req", "-x509", ...} becomes {"req",
    // "-newkey", "ec", ..., "-nodes", "-x509", ...}. The -nodes option leaves the keys
    // unencrypted.
    auto withKey = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, ec.begin(), ec.end());
        return args;
    };
    // Order matters here: the last step reads ca.key and server.csr, which the earlier steps
    // write.
    const std::vector<std::vector<std::string>> steps = {
        withKey({"req", "-x509", "-keyout", dir + "/ca.key", "-out", certs.caFile, "-days", "2", "-subj",
                 "/CN=Dunkora Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                 "keyUsage=critical,keyCertSign,cRLSign"}),
        withKey({"req", "-x509", "-keyout", dir + "/other-ca.key", "-out", certs.otherCaFile, "-days", "2", "-subj",
                 "/CN=Dunkora Other CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                 "keyUsage=critical,keyCertSign,cRLSign"}),
        withKey({"req", "-keyout", certs.keyFile, "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"}),
        {"x509", "-req", "-in", dir + "/server.csr", "-CA", certs.caFile, "-CAkey", dir + "/ca.key", "-CAcreateserial",
         "-out", certs.certFile, "-days", "2", "-extfile", dir + "/server.ext"},
    };
    for (const auto& args : steps) {
        const ProcessResult result = runProcess(openssl, args, std::chrono::seconds(60));
        if (result.status != 0) {
            certs.error = "openssl " + args[0] + " failed: " + result.err;
            return certs;
        }
    }
    return certs;
}

}  // namespace

const TestCertificates& testCertificates() {
    // Initialised only once, so a failure is kept as well and is never retried within the process.
    static const TestCertificates certs = make();
    return certs;
}

}  // namespace dk::test
