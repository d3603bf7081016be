// The library's one export. The generic module arrives with module registration.
#include "xpcom/nsCore.h"

extern "C" nsresult NSGetModule(void* componentManager, void* location, void** result) {
  return NS_ERROR_FAILURE;
}
