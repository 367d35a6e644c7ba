// A stand-in for a started program: writes each descriptor it has open, as its number and
// what it refers to, one a line, into the file named by its first argument. The file
// appears whole or not at all. Usage: open_descriptors <file>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DIR* directory = opendir("/proc/self/fd");
    if (!directory) return 1;
    const int ownDescriptor = dirfd(directory);  // the listing's own, not an inherited one
    std::string list;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::atoi(name.c_str()) == ownDescriptor) continue;
        char target[4096];
        const ssize_t length =
            readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
        list += name + ' ' + std::string(target, length > 0 ? std::size_t(length) : 0) + '\n';
    }
    closedir(directory);

    const std::string file = argv[1];
    const std::string partial = file + ".tmp";
    FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) return 1;
    std::fwrite(list.data(), 1, list.size(), out);
    if (std::fclose(out) != 0) return 1;
    return std::rename(partial.c_str(), file.c_str()) == 0 ? 0 : 1;
}
