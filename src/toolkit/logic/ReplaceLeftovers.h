#pragma once
// What a replacement of a file leaves beside it when the process dies part-way: the new file,
// named after the file with the writer's process ID and a counter ("QIM.INI.1234.0.new"), and the
// old file's backup, named after the new one ("QIM.INI.1234.0.new.old").

#include <cstdint>
#include <optional>
#include <string_view>

struct ReplaceLeftover {
    std::uint32_t Process; // the ID of the process that wrote it
    bool Backup;           // the old file's backup rather than a new file
};

// What a name beside the file is, given what follows the file's own name in it (".1234.0.new");
// none when the name is not such a leftover.
std::optional<ReplaceLeftover> ParseReplaceLeftover(std::string_view afterFileName);
