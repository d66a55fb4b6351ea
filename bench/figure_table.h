// The rows a benchmark contributes to the one table of figures that scripts/bench prints: each
// figure with its goal beside it, and notes that say how to read them. With TARVEL_BENCH_TABLE
// naming a file the rows are appended there; without it the bench prints its own rows at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::bench {

class FigureTable {
public:
    FigureTable() = default;
    FigureTable(const FigureTable &) = delete;
    FigureTable &operator=(const FigureTable &) = delete;
    ~FigureTable() { flush(); }

    // `met` is empty for a figure that has no goal.
    void row(std::string figure, std::string measured, std::string goal,
             std::optional<bool> met = std::nullopt) {
        rows_.push_back({std::move(figure), std::move(measured), std::move(goal), met});
    }
    void note(std::string text) { notes_.push_back(std::move(text)); }

    // Hands the rows on; later rows start a new batch.
    void flush() {
        const char *path = std::getenv("TARVEL_BENCH_TABLE");
        if (path && *path)
            appendTo(path);
        else
            print();
        rows_.clear();
        notes_.clear();
    }

private:
    struct Row {
        std::string figure, measured, goal;
        std::optional<bool> met;
    };

    static const char *verdict(std::optional<bool> met) {
        if (!met) return "";
        return *met ? "yes" : "NO";
    }

    // One record a line, fields split by tabs, which no figure text contains.
    void appendTo(const char *path) const {
        std::FILE *out = std::fopen(path, "ae");
        if (!out) {
            std::fprintf(stderr, "cannot append to %s; the rows follow here\n", path);
            print();
            return;
        }
        for (const Row &r : rows_)
            std::fprintf(out, "row\t%s\t%s\t%s\t%s\n", r.figure.c_str(), r.measured.c_str(),
                         r.goal.c_str(), verdict(r.met));
        for (const std::string &n : notes_)
            std::fprintf(out, "note\t%s\n", n.c_str());
        std::fclose(out);
    }

    void print() const {
        if (rows_.empty() && notes_.empty()) return;
        std::printf("\n| Figure | Measured | Goal | Met |\n|---|---|---|---|\n");
        for (const Row &r : rows_)
            std::printf("| %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(),
                        r.goal.c_str(), verdict(r.met));
        if (!notes_.empty()) std::printf("\n");
        for (const std::string &n : notes_)
            std::printf("- %s\n", n.c_str());
        std::fflush(stdout);
    }

    std::vector<Row> rows_;
    std::vector<std::string> notes_;
};

// printf into a std::string, for the figures' texts.
template <typename... Args> std::string format(const char *pattern, Args... args) {
    int size = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

} // namespace tarvel::bench
