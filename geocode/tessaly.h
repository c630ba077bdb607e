/* libTessaly.so: the nearest address of the address database to a latitude
 * and longitude. Plain C; the library exports these two functions and nothing
 * else. No call takes ownership of a caller's buffer, and the library frees
 * everything it allocated when it is unloaded. Not for concurrent use with
 * SetGisDbFileName: set the database first, then look up. */
#ifndef QUORVAN_TESSALY_H
#define QUORVAN_TESSALY_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define TESSALY_API __attribute__((visibility("default")))
#else
#define TESSALY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of get_addr_from_file. A result of 0 or more is the squared
 * distance, in millionths of a degree, of the address returned, or
 * GIS_NO_MATCH when blocks lay near the point but none of their points was
 * close enough. */
#define GIS_NO_MATCH 2147483647
#define GIS_ERR_NO_BLOCK (-1)     /* no block of the database lies near the point */
#define GIS_ERR_PARAMETER (-2)    /* a null pointer, or addressSize below 10 */
#define GIS_ERR_OPEN (-3)         /* the database cannot be opened */
#define GIS_ERR_READ (-4)         /* a read failed */
#define GIS_ERR_MALFORMED (-5)    /* a read returned fewer bytes than asked */
#define GIS_ERR_START_CODE (-6)   /* a start code is not 0xFEEDBABE */
#define GIS_ERR_SIZE (-7)         /* the header's file size is not the file's length */
#define GIS_ERR_OUT_OF_RANGE (-8) /* the point lies outside the database's rectangle */
#define GIS_ERR_NO_MEMORY (-9)    /* a block could not be held in memory */

#define GIS_MIN_ADDRESS_SIZE 10

/* Sets the database path. A name that starts with '/' is the whole path; any
 * other replaces the file-name part (after the last '/') of the current path,
 * whose directory stays. When the library is loaded the path is
 * "Jp_addr_2011.gis" in the library's own directory, so a plain name such as
 * "Jp_addr_2011.gis" names a file next to the library. The blocks already
 * read stay cached. Returns 0, or a negative value when name is null or the
 * path would grow longer than the system allows (the path is then kept). */
TESSALY_API int32_t SetGisDbFileName(const char* name);

/* Writes the address nearest to the point, or "No Data", into address as
 * NUL-terminated UTF-16, cut to addressSize - 1 code units. latitude and
 * longitude are decimal degrees such as "35.681234". Returns the distance or
 * a code above; with GIS_ERR_PARAMETER the buffer is not touched. */
TESSALY_API int32_t get_addr_from_file(const char* latitude, const char* longitude, char16_t* address,
                                       int32_t addressSize);

/* The two functions as the address step binds them with dlsym. */
typedef int32_t (*SetGisDbFileNameProc)(const char* name);
typedef int32_t (*GetAddrFromFileProc)(const char* latitude, const char* longitude, char16_t* address,
                                       int32_t addressSize);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_TESSALY_H */
