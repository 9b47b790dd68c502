#pragma once
// The few zlib calls the component makes, bound from "libz.so.1" at the first
// use so that the component loads where zlib is missing.
namespace quorrtu::zlib {

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;

// The stream record of the zlib interface, field for field.
struct z_stream {
  const Bytef* next_in;
  uInt avail_in;
  uLong total_in;
  Bytef* next_out;
  uInt avail_out;
  uLong total_out;
  const char* msg;
  void* state;
  void* (*zalloc)(void*, uInt, uInt);
  void (*zfree)(void*, void*);
  void* opaque;
  int data_type;
  uLong adler;
  uLong reserved;
};

constexpr int Z_SYNC_FLUSH = 2;
constexpr int Z_FINISH = 4;
constexpr int Z_OK = 0;
constexpr int Z_STREAM_END = 1;

struct Library {
  const char* (*zlibVersion)();
  int (*deflateInit_)(z_stream*, int level, const char* version, int streamSize);
  int (*deflate)(z_stream*, int flush);
  int (*deflateEnd)(z_stream*);
  int (*inflateInit_)(z_stream*, const char* version, int streamSize);
  int (*inflate)(z_stream*, int flush);
  int (*inflateEnd)(z_stream*);
};

// The bound library, or null when it cannot be loaded.
const Library* Load();

}  // namespace quorrtu::zlib
