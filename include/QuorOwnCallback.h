#pragma once
// Removing a named callback by the owner that registered it (library QuorBase).
#include <cstdint>

#include "QuorCom.h"

extern "C" {
// Removes the entry (name, id) only while it still holds the context `owner`
// registered: an owner that goes never removes the receiver another owner
// registered under the same name and id since. Always S_OK.
QUORBASE_API HRESULT QuorRemoveOwnCallback(const char16_t* name, std::int32_t id, void* owner);
}
