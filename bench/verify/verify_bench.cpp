// Time of verify_package_signature over packages of 1, 64 and 512 MiB, in both signature forms
// (prehashed "ED" and legacy "Ed"), against `minisign -V` on the same files, signatures and key,
// measured alternately in the same run. Keys and signatures are made by the minisign tool; the
// packages live in a temporary folder that is removed at the end.
//
//   verify_bench [--runs N] [--sizes-mib 1,64,512] [--folder DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/update/package_signature.h"
#include "support/base64.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp so that minisign
// runs with the benchmark's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr std::size_t mebibyte = 1024 * 1024;
// Goes into each signature's trusted comment as "version:1.0.0" and is also passed to
// verify_package_signature, so signing and checking must use the same constant.
constexpr const char* signed_version = "1.0.0";

// std::exit destroys static objects but not the locals of functions still running, so anything
// that must be cleaned up after a failure has to be static.
[[noreturn]] void give_up(const std::string& why) {
    std::fprintf(stderr, "verify_bench: %s\n", why.c_str());
    std::exit(1);
}

// The temporary folder and everything in it goes when the benchmark ends.
struct scratch_folder {
    fs::path path;
    explicit scratch_folder(const fs::path& parent) {
        // mkdtemp writes the name it chose over the X characters, so it needs a modifiable string.
        // If it fails, the object was never fully constructed and its destructor does not run.
        std::string pattern = (parent / "zuvo-verify-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) give_up("cannot create a folder under " + parent.string());
        path = pattern;
    }
    ~scratch_folder() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor, which would end the program abruptly.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Runs a program with its output discarded; the exit status (-1 if it did not exit normally).
int run_quietly(const std::vector<std::string>& arguments, const char* stdin_path = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives end of file at once, so a child that asks for input does not
    // wait for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // posix_spawnp wants char* but does not alter the strings. The pointers stay valid because the
    // caller's vector outlives the call, and the null added below marks the end of the list.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno, hence
    // strerror(spawned).
    if (spawned != 0) give_up("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    int status = 0;
    // A signal can interrupt the wait before the child has ended; only that case is tried again.
    // The loop also makes the timing of the caller include the child's whole life.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) give_up("waitpid failed");
    }
    // An exit with code 1 gives 1 and a death by signal gives -1, so callers need only compare
    // with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file into `bytes`, reusing its memory when it is already large enough, so that
// a timed read costs the copy from the page cache and not fresh page faults.
void read_file_into(const fs::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) give_up("cannot open " + path.string());
    // On repeated reads of one package the size is unchanged, so this neither allocates nor fills
    // memory with zeros.
    bytes.resize(static_cast<std::size_t>(fs::file_size(path)));
    std::size_t done = 0;
    // read may deliver less than was asked for, so each turn continues at the offset reached. A
    // result of 0 before the buffer is full means the file got shorter; giving up then also keeps
    // the loop from spinning forever.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) give_up("cannot read " + path.string());
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
}

std::string read_file(const fs::path& path) {
    std::string bytes;
    read_file_into(path, bytes);
    return bytes;
}

// Incompressible, reproducible package contents (xorshift64), written in 1 MiB pieces.
void write_package(const fs::path& path, std::size_t size_bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> piece(mebibyte / sizeof(std::uint64_t));
    // The size is mixed into the seed, so equal sizes give equal bytes in every run and different
    // sizes give different ones. The state must not be zero, as the shifts and XORs would keep it
    // zero.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ size_bytes;
    for (std::size_t written = 0; written < size_bytes; written += mebibyte) {
        for (auto& word : piece) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // The last piece is cut to what remains: a size of 1.5 MiB would write 1 MiB and then 0.5
        // MiB. The generator's state carries over between pieces, so they differ.
        out.write(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::streamsize>(std::min(mebibyte, size_bytes - written)));
    }
    if (!out) give_up("cannot write " + path.string());
}

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. For 9, 1, 5, 3 the sorted middle pair
// is 3 and 5, giving 4. Needs at least one value, since an empty list would be indexed out of
// bounds.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct options {
    int runs = 15;
    std::vector<std::size_t> sizes_mib = {1, 64, 512};
    fs::path parent_folder = fs::temp_directory_path();
};

options read_options(int argc, char** argv) {
    options chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Each option takes a value, so this test comes before the name is looked at.
        if (i + 1 >= argc) give_up("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--runs") {
            // atoi gives 0 for text that is not a number; raising it to 1 ensures that median gets
            // a value.
            chosen.runs = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--sizes-mib") {
            chosen.sizes_mib.clear();
            for (std::size_t start = 0; start <= value.size();) {
                // find returns npos, the largest size_t, when no comma is left, and min turns that
                // into the end of the text. For "1,64" the pieces start at 0 and 2; the next
                // start, 5, is past the length 4 and ends the loop.
                const std::size_t comma = std::min(value.find(',', start), value.size());
                chosen.sizes_mib.push_back(std::strtoull(value.substr(start, comma - start).c_str(), nullptr, 10));
                start = comma + 1;
            }
        } else if (name == "--folder") {
            chosen.parent_folder = value;
        } else {
            give_up("unknown option " + name + " (known: --runs N, --sizes-mib 1,64,512, --folder DIR)");
        }
    }
    return chosen;
}

// Filled anew for each size and form, with one value per run in each list. The medians are taken
// separately, so they may come from different runs.
struct timings {
    std::vector<double> verify_s;           // verify_package_signature on bytes already in memory
    std::vector<double> read_and_verify_s;  // reading the file into a ready buffer, then the above
    std::vector<double> minisign_s;         // the minisign process, from spawn to exit
};

}  // namespace

int main(int argc, char** argv) {
    const options chosen = read_options(argc, argv);
    static scratch_folder scratch(chosen.parent_folder);  // static: std::exit in give_up removes it too

    const fs::path public_file = scratch.path / "bench.pub";
    const fs::path secret_file = scratch.path / "bench.key";
    // -W makes a key without a password. The signing calls below read from /dev/null and could not
    // answer a prompt.
    if (run_quietly({"minisign", "-G", "-f", "-W", "-p", public_file, "-s", secret_file}) != 0)
        give_up("minisign -G failed (is minisign installed?)");
    // The whole text of the key file is encoded, not just its key line; the signature files below
    // are treated the same way.
    const std::string public_key_text = zuvo::base64::encode(read_file(public_file));

    std::printf("verify_package_signature vs minisign -V, %d runs each, alternating; medians in ms\n", chosen.runs);
    std::printf("%-8s %-4s %12s %12s %12s %14s %14s\n", "size", "form", "zuvo verify", "zuvo read+v", "minisign -V",
                "verify/mini", "read+v/mini");

    for (const std::size_t size_mib : chosen.sizes_mib) {
        const fs::path package = scratch.path / ("package-" + std::to_string(size_mib) + "MiB.bin");
        write_package(package, size_mib * mebibyte);
        for (const bool legacy : {false, true}) {
            const char* form = legacy ? "Ed" : "ED";
            const fs::path signature_file = package.string() + "." + form + ".minisig";
            std::vector<std::string> sign = {"minisign", "-S", "-s", secret_file, "-m", package,
                                             "-x", signature_file, "-t", std::string("version:") + signed_version};
            // Position 2 is right after "-S", so the command starts "minisign -S -l"; -l selects
            // the legacy form.
            if (legacy) sign.insert(sign.begin() + 2, "-l");
            if (run_quietly(sign) != 0) give_up("minisign -S failed for " + package.string());
            const std::string signature_text = zuvo::base64::encode(read_file(signature_file));
            const std::vector<std::string> check = {"minisign", "-V", "-q", "-p", public_file,
                                                    "-m", package, "-x", signature_file};

            timings measured;
            // This first read also gives the buffer its full size, so the first timed read does
            // not pay for the allocation.
            std::string bytes = read_file(package);  // also warms the page cache
            for (int run = 0; run < chosen.runs; ++run) {
                const auto read_start = clock_type::now();
                read_file_into(package, bytes);
                const auto verify_start = clock_type::now();
                const auto verified =
                    zuvo::update::verify_package_signature(bytes, signature_text, public_key_text, signed_version, true);
                // Both intervals end here but start at different points: a read of 20 ms and a
                // check of 100 ms are recorded as 100 and 120.
                measured.verify_s.push_back(seconds_since(verify_start));
                measured.read_and_verify_s.push_back(seconds_since(read_start));
                // Checked after the clocks were read. A refusal ends the benchmark, since the time
                // of a failed check says nothing about a full one.
                if (!verified) give_up("verify_package_signature refused " + package.string() + ": " + verified.message());

                // This interval covers starting the process and reading the package as well as
                // checking it, so the read-and-verify column is its nearer counterpart.
                const auto tool_start = clock_type::now();
                const int status = run_quietly(check);
                measured.minisign_s.push_back(seconds_since(tool_start));
                if (status != 0) give_up("minisign -V refused " + package.string());
            }
            const double verify_ms = median(measured.verify_s) * 1e3;
            const double read_and_verify_ms = median(measured.read_and_verify_s) * 1e3;
            const double minisign_ms = median(measured.minisign_s) * 1e3;
            // A ratio below 1 means the library took less time than the tool: 90 ms against 120 ms
            // prints 0.750.
            std::printf("%4zu MiB %-4s %12.2f %12.2f %12.2f %14.3f %14.3f\n", size_mib, form, verify_ms,
                        read_and_verify_ms, minisign_ms, verify_ms / minisign_ms, read_and_verify_ms / minisign_ms);
            std::fflush(stdout);
        }
        // Removed before the next size is written, so the disk holds only one package at a time.
        fs::remove(package);
    }
    return 0;
}
