#pragma once
// What a replacement of a file leaves beside it when the process dies part-way: the new file,
// named after the file with the writer's process ID and a counter ("QIM.INI.1234.0.new"), and the
// old file's backup (moved there by the replace, or copied there before the file is rewritten in
// place where the replace is refused), named after the new one ("QIM.INI.1234.0.new.old").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct ReplaceLeftover {
    std::uint32_t Process; // the ID of the process that wrote it
    bool Backup;           // the old file's backup rather than a new file
};

// What a name beside the file is, given what follows the file's own name in it (".1234.0.new");
// none when the name is not such a leftover.
std::optional<ReplaceLeftover> ParseReplaceLeftover(std::string_view afterFileName);

// A leftover of an ended process as the next start finds it.
struct ReplaceLeftoverFile {
    std::string_view AfterFileName; // a leftover's name (ParseReplaceLeftover)
    std::uint64_t Written;          // when it was last written; later is more
};

// What the next start does with the leftovers, by their index: tries each of Restore in turn until
// one takes the file's place, deletes the rest, and keeps those of Keep where none could.
struct ReplaceLeftoverPlan {
    std::vector<std::size_t> Restore;
    std::vector<std::size_t> Keep;
};

// A new file beside its backup is whole: the backup is made only after the new file was written and
// flushed, by the replace (the old file moved under the backup's name) or, before the file is
// rewritten in place, as a copy of it. So the latest such new file holds the latest settings, and
// takes the file's place whether a replace cut short left the file missing or an in-place write
// cut short left it part-written. A new file alone may itself be cut short and is never taken.
// Where the file is missing and no whole new file is left, the latest backup takes its place. What
// is tried is kept where none can be moved, with the backups that tell its new files are whole.
ReplaceLeftoverPlan PlanReplaceLeftovers(bool FilePresent,
                                         std::span<const ReplaceLeftoverFile> Leftovers);
