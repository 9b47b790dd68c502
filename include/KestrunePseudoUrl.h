#pragma once
// The system's own pseudo-URLs: "kestrune://" DATA_SERVER_HOST "/" verb "/" rest.
// The host names no machine and is never resolved; every component that
// writes or parses these addresses uses this one value.

// The pseudo host of the data service (one lower-case word).
#define DATA_SERVER_HOST "dataserver"

// The protocol address written in front of a verb: scheme, host and slash.
#define DATA_SERVER_ADDRESS "kestrune://" DATA_SERVER_HOST "/"
