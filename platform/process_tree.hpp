#pragma once
// The processes below this one: finding and ending everything that the
// processes this one started have started in turn, including those that
// left their parent's process group or session (setsid).

#include <span>
#include <sys/types.h>

namespace suite {

// Makes this process the reaper of its orphaned descendants: a process
// whose parent ends becomes this process's child instead of init's, where
// kill_adopted_children() finds it.
void adopt_orphaned_descendants();

// Whether this process has a child, alive or ended and not yet waited for.
bool has_children();

// Kills every child of this process that `keep` does not name, and, as they
// become children in turn, their descendants; reaps them all. Returns once
// no such child is left.
void kill_adopted_children(std::span<const pid_t> keep);

}  // namespace suite
