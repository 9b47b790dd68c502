#pragma once
// Record types: which fields a record uses and which table a store writes it to.
#include <cstdint>

using RecordType = std::int32_t;

constexpr RecordType RECORD_TYPE_NONE = -1;  // not set: a new or cleared record or set
constexpr RecordType RECORD_TYPE_ITEM = 1;
constexpr RecordType RECORD_TYPE_CATEGORY = 2;
constexpr RecordType RECORD_TYPE_PROPERTY = 3;
constexpr RecordType RECORD_TYPE_CONTACT = 4;
constexpr RecordType RECORD_TYPE_COPYINFO = 5;
constexpr RecordType RECORD_TYPE_COPYCHECK = 6;
constexpr RecordType RECORD_TYPE_COLLECTIONNOTES = 7;
