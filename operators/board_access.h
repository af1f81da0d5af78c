// Whether `vorel serve` can write where it keeps the board: the folder of
// the class registry, and for a board on SQLite the database file's folder
// and the files there (the file and its -wal, -shm and -journal beside it).
// Asked before anything is made, so a server never starts only to answer
// every page with an error. Used by the main thread.
#pragma once

#include <filesystem>
#include <string>

namespace vorel::operators {

// The one line naming the first of them this process cannot write, the
// reason and what to do; empty when it can write them all. `registry_folder`
// or `database` empty: none to check (a named registry, a database server).
std::string UnwritableBoardLine(const std::filesystem::path& registry_folder,
                                const std::filesystem::path& database);

}  // namespace vorel::operators
