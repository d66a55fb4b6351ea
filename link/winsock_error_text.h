// The operator's words for a Winsock error code (WSAECONNREFUSED, WSAHOST_NOT_FOUND, …), in
// Russian whatever language Windows speaks: a till's Windows is often English while the shop
// reads Russian. The codes are plain numbers, so the table builds and is tested everywhere.
#pragma once

#include <string>

namespace tarvel {

// The words with the code after them, "в соединении отказано (WSAECONNREFUSED, 10061)"; empty
// for a code the table does not hold (the caller then asks the system for its own words).
std::string winsockErrorText(int code);

} // namespace tarvel
