/* The library's header is plain C: it compiles here without C++. The
 * library itself is opened at run time, so nothing is linked or called. */
#include "geocode/tessaly.h"

int main(void) {
  SetGisDbFileNameProc setDatabase = 0;
  GetAddrFromFileProc getAddress = 0;
  char16_t address[GIS_MIN_ADDRESS_SIZE] = {0};
  int prototypesMatch = sizeof(setDatabase = SetGisDbFileName) == sizeof(getAddress = get_addr_from_file);
  (void)address;
  return prototypesMatch && GIS_NO_MATCH == 2147483647 && GIS_ERR_NO_MEMORY == -9 ? 0 : 1;
}
