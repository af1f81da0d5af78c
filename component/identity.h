// Who the component is: its type library, class and default interface
// identifiers, its programmatic identifier, and the module's version. Fixed
// for good: registries and callers hold on to them.
#pragma once

#include <string_view>

#include "com/guid.h"

namespace vorel::component {

// Type library "vorel", version 1.0.
inline constexpr com::Guid kLibId{
    0x082C8E75, 0xD63D, 0x4E2D, {0x8E, 0xC0, 0x10, 0x76, 0x7F, 0x22, 0xD5, 0x41}};
// Class "book", creatable.
inline constexpr com::Guid kClsIdBook{
    0x8E6F1EFE, 0x4DF5, 0x4814, {0x89, 0xC5, 0xB4, 0x50, 0xC9, 0xF8, 0xAC, 0xCB}};
// Its default interface "_book", dual.
inline constexpr com::Guid kIidBook{
    0x62C94A68, 0x4538, 0x4DD2, {0x90, 0xF0, 0x41, 0x76, 0xA9, 0x46, 0x61, 0x76}};

// Its later interface "_book2", dual: "_book" and the feed and health check.
inline constexpr com::Guid kIidBook2{
    0x3D0F6C21, 0x9B47, 0x4E85, {0xA1, 0x6E, 0x2C, 0x5B, 0x70, 0xD4, 0x18, 0x93}};

// Its third interface "_book3", dual: "_book2" and the thread and search pages.
inline constexpr com::Guid kIidBook3{
    0x7B1E4A90, 0x2C6D, 0x4F3A, {0x9D, 0x52, 0x61, 0xE8, 0x0B, 0x3C, 0xA7, 0x14}};

inline constexpr std::string_view kTypeLibraryName = "vorel";
inline constexpr std::string_view kTypeLibraryVersion = "1.0";
inline constexpr std::string_view kClassName = "book";
inline constexpr std::string_view kProgId = "vorel.book";
inline constexpr std::string_view kThreadingModel = "Apartment";
inline constexpr std::string_view kModuleVersion = "1.00";

}  // namespace vorel::component
