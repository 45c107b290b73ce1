// The SDK header includes <EventToken.h> by its Windows SDK name; mingw-w64 names it in lower case.
#include <eventtoken.h>
