#include <cstdint>
#include <sqlite3.h>
#include <unistd.h>
