// The presenter's print job and the sample file: the memo's lines checked and printed, the
// sample file opened into the memo and the memo saved as one.
#include "operator/operator_presenter.h"

#include "exchanges/print_job.h"
#include "exchanges/print_job_summary.h"
#include "operator/operator_texts.h"
#include "printing/sample_file.h"
#include "printing/utf8_text.h"

#include <filesystem>
#include <memory>

namespace tarvel {

namespace {

// A file name from a dialog (UTF-8) as the file system takes it.
std::filesystem::path filePath(const std::string &name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::vector<std::u16string> utf16Lines(const std::vector<std::string> &lines) {
    std::vector<std::u16string> converted;
    for (const std::string &line : lines)
        converted.push_back(utf8ToUtf16(line));
    return converted;
}

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

} // namespace

// The print job over marked lines; each line's answer goes to panel 1 as it comes.
void OperatorPresenter::printLines(std::vector<MarkedLine> lines) {
    if (runner_.running()) return;
    // A control byte would be taken as part of the frame; refused before anything is sent.
    if (const auto found = findUnprintable(lines)) {
        refusePrint(*found);
        return;
    }
    const std::uint8_t password = passwordByte();
    const int total = static_cast<int>(lines.size());
    view_.setReadOnly(Control::Memo2, true);
    view_.setEnabled(Control::N2, false);
    showProgress(0, total);
    auto onLine = [this, total](int index, const PrintedLine &line) {
        runner_.post([this, index, total, line] {
            showProgress(index + 1, total);
            Zapros(line.probeAnswer);
            if (!line.sent) return; // passed over without a word
            Otwet(line.replyHex);
            Oshibka();
            // A refused frame has no result code to show: panel 1 says what the register did.
            if (line.refused) view_.setText(Control::StatusPanel1, lineFailureReason(line));
        });
    };
    auto result = std::make_shared<PrintJobResult>();
    startExchange(
        Control::Button48,
        [this, lines = std::move(lines), password, onLine, result, context = exchangeContext()] {
            *result = runPrintJob(log_.port(), lines, password, context, onLine);
        },
        [this, result, total] {
            view_.setReadOnly(Control::Memo2, false);
            view_.setEnabled(Control::N2, true);
            // A job stopped, cut by a failure or with lines passed over must not look finished:
            // panel 1 says how far it got. A job that printed every line keeps its last report.
            const PrintJobSummary summary = summarizePrintJob(*result, total);
            if (!summary.text.empty()) view_.setText(Control::StatusPanel1, summary.text);
        });
}

void OperatorPresenter::Print_srift_prostoj(const std::string &line) {
    printLines({{LineStyle::Plain, line}});
}

void OperatorPresenter::Print_srift_gyrny(const std::string &line) {
    printLines({{LineStyle::Bold, line}});
}

void OperatorPresenter::Print_srift_dwojnoj(const std::string &line) {
    printLines({{LineStyle::Double, line}});
}

void OperatorPresenter::Print_kkm_s_fp(const std::string &line) {
    printLines({{LineStyle::FiscalSign, line}});
}

void OperatorPresenter::Button48Click() {
    if (clickWhileRunning(Control::Button48)) return;
    if (refusedOnClosedPort()) return;
    const std::vector<std::string> lines = view_.displayLines(Control::Memo2);
    if (lines.empty()) {
        view_.message("Error", "Нет текста для печати!", OperatorView::Icon::Error);
        return;
    }
    // Every line is converted and checked before anything is sent; the memo stays as it is.
    // The text as typed is checked first, so a refusal names the line and column as the
    // operator wrote them (and as a save would), not as the memo wraps them, and the cursor can
    // be put on the character.
    if (const auto found =
            encodePrintText(utf16Lines(splitLines(view_.text(Control::Memo2)))).refused) {
        showInMemo(*found);
        refusePrint(*found);
        return;
    }
    const PrintText checked = encodePrintText(utf16Lines(lines));
    if (checked.refused) {
        refusePrint(*checked.refused);
        return;
    }
    std::vector<MarkedLine> marked;
    for (const std::string &line : checked.lines)
        marked.push_back(markupLine(line));
    printLines(std::move(marked));
}

// The cursor on the character a refusal names, so the operator sees it behind the box.
void OperatorPresenter::showInMemo(const UnprintableCharacter &found) {
    view_.setFocus(Control::Memo2);
    view_.selectText(Control::Memo2, found.line, found.column);
}

void OperatorPresenter::refusePrint(const UnprintableCharacter &found) {
    errorMessage(unprintableText(found));
}

void OperatorPresenter::N2Click() {
    const std::optional<ChosenFile> chosen = view_.chooseFile(FileDialog::OpenDialog1);
    if (!chosen) return;
    view_.rememberFile(FileDialog::OpenDialog1, chosen->name);
    const SampleFileResult result = readSampleFile(filePath(chosen->name));
    if (!result.ok) {
        errorMessage(result.error);
        return;
    }
    view_.setText(Control::Memo2, cp1251ToUtf8(result.text));
}

void OperatorPresenter::N3Click() {
    const std::optional<ChosenFile> chosen = view_.chooseFile(FileDialog::SaveDialog1);
    if (!chosen) return;
    view_.rememberFile(FileDialog::SaveDialog1, chosen->name);
    // The memo's text as typed (a no-break space stays one).
    const std::string text = view_.text(Control::Memo2);
    // A character the file's code page cannot hold would come back as "?": nothing is written.
    if (const auto unsavable = findUnsavable(utf16Lines(splitLines(text)))) {
        showInMemo(*unsavable);
        errorMessage(unsavableText(*unsavable));
        return;
    }
    const SampleFileResult result = writeSampleFile(filePath(chosen->name), utf8ToCp1251(text));
    if (!result.ok) {
        errorMessage(result.error);
        return;
    }
    confirmFileSaved(view_);
}

} // namespace tarvel
