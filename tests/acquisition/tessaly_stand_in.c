/* Stand-ins for libTessaly.so that lack a function, refuse the database or
 * record what the address step hands them. Built several times with
 * different definitions. */
#include <stdint.h>
#include <string.h>
#include <uchar.h>

#define EXPORT __attribute__((visibility("default")))

#ifndef STAND_IN_WITHOUT_SET
EXPORT int32_t SetGisDbFileName(const char* name) {
  (void)name;
#ifdef STAND_IN_REFUSES_NAME
  return -1;
#else
  return 0;
#endif
}
#endif

#ifdef STAND_IN_RECORDS
static char lastLatitude[64], lastLongitude[64];
static int calls;

/* Answers with an empty text, as a library might that finds nothing. */
EXPORT int32_t get_addr_from_file(const char* latitude, const char* longitude, char16_t* address, int32_t size) {
  strncpy(lastLatitude, latitude, sizeof lastLatitude - 1);
  strncpy(lastLongitude, longitude, sizeof lastLongitude - 1);
  ++calls;
  (void)address;
  (void)size;
  return 0;
}

EXPORT const char* StandInLatitude(void) { return lastLatitude; }
EXPORT const char* StandInLongitude(void) { return lastLongitude; }
EXPORT int StandInCalls(void) { return calls; }
#endif
