// One copy of the program a user folder at a time: a lock file inside the user
// folder, held for the life of the process (the system drops it when the
// process ends, however it ends).
#pragma once

#include <string>

enum HostInstanceClaim {
    HOST_INSTANCE_CLAIMED, // this process holds the lock (claiming again succeeds)
    HOST_INSTANCE_RUNNING, // another running process holds it
    HOST_INSTANCE_NO_LOCK, // no lock can be made: why says what stopped it
};

HostInstanceClaim host_claim_single_instance(const char* name, std::string* why = nullptr);
// Where the lock lives: name + ".lock" in the user folder.
std::string host_instance_lock_path(const char* name);
