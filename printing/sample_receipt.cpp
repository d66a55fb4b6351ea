// The sample receipt the print tab starts with; blanks are part of the layout.
#include "printing/sample_receipt.h"

namespace tarvel {

// Line 6 has a Latin K; line 1 keeps its straight quotes. Lines 13 to 20 are empty.
const std::string_view kInitialSampleText = "          ООО \"ОБРАЗЕЦ\"\n"
                                            "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
                                            "  1                     _1200.00\n"
                                            "!ИТОГ        _1200.00\n"
                                            "ДОК. 00123456\n"
                                            "#1234         K30 06-08-10 15:11\n"
                                            "ИНН         0123456789\n"
                                            "^ККМ С [ФП]             1234567^\n"
                                            "                ЭКЛЗ 0123456789\n"
                                            "                00000001 #012345\n"
                                            "?         СПАСИБО\n"
                                            "?      ЗА ПОКУПКУ!\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "\n";

} // namespace tarvel
