// SPDX-License-Identifier: GPL-3.0-or-later
// Resources from the executable's own resource section, as the resource script put them there.
#include "cue_player.h"

#include <windows.h>

namespace tavrino {

QByteArray loadResource(const char* type, int id)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    // A copy, so the caller holds an array of its own for as long as the sound plays.
    return QByteArray(static_cast<const char*>(bytes), qsizetype(SizeofResource(nullptr, found)));
}

} // namespace tavrino
