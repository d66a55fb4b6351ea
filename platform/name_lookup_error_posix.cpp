// getaddrinfo()'s reasons in the operator's words.
#include "platform/error_number_text.h"

#include <netdb.h>

namespace tarvel::platform {

std::string nameLookupErrorText(int eaiError) {
    switch (eaiError) {
    // Where EAI_NODATA exists with a value of its own it shares this answer; where it equals
    // EAI_NONAME, the guard drops the second label, since duplicate case values do not compile.
    case EAI_NONAME:
#if defined(EAI_NODATA) && EAI_NODATA != EAI_NONAME
    case EAI_NODATA:
#endif
        return "такое имя узла неизвестно";
    case EAI_AGAIN:
        return "служба имён временно не отвечает";
    case EAI_FAIL:
        return "служба имён не смогла найти имя";
    case EAI_SERVICE:
        return "неверный номер порта";
    case EAI_FAMILY:
    case EAI_SOCKTYPE:
        return "вид адреса не поддерживается";
    case EAI_MEMORY:
        return "недостаточно памяти";
    default:
        // Codes not listed above get the C library's own text.
        return gai_strerror(eaiError);
    }
}

} // namespace tarvel::platform
