// The time projects and time categories lists: their order and their file forms.
#include "timemgmt/TimeLists.h"

#include <algorithm>
#include <numeric>

#include "plan/TextCase.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

constexpr std::string_view kCrLf = "\r\n";

unsigned char Lowered(char c) { return static_cast<unsigned char>(LowerAscii(c)); }

// Every text is one line of its file: a line break in it (a paste can bring one) would
// turn its pieces into markers and names of their own at the next read.
void AppendLine(std::string& out, std::string_view text) {
    AppendAsOneLine(out, text);
    out += kCrLf;
}

std::vector<size_t> NameOrder(const std::vector<std::string>& names) {
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return TimeNameLess(names[a], names[b]); });
    return order;
}

std::vector<std::string> Permuted(std::vector<std::string>& from, const std::vector<size_t>& order) {
    std::vector<std::string> to;
    to.reserve(order.size());
    for (size_t i : order) to.push_back(std::move(from[i]));
    return to;
}

}  // namespace

bool TimeNameLess(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Lowered(a[i]);
        unsigned char y = Lowered(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void SortTimeProjects(TimeProjectList& list) {
    std::vector<size_t> order = NameOrder(list.Names);
    list.Names = Permuted(list.Names, order);
    list.Clients = Permuted(list.Clients, order);
    list.PrjIds = Permuted(list.PrjIds, order);
}

void SortTimeCategories(std::vector<std::string>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return TimeNameLess(a, b); });
}

std::string FormatTimeProjects(const TimeProjectList& list) {
    std::string out;
    AppendLine(out, "[Active projects]");
    for (size_t i = 0; i < list.Size(); ++i) {
        AppendLine(out, list.Names[i]);
        AppendLine(out, "[Client]");
        AppendLine(out, list.Clients[i]);
        AppendLine(out, "[Project ID]");
        AppendLine(out, list.PrjIds[i]);
        out += kCrLf;
    }
    AppendLine(out, "@");
    return out;
}

std::string FormatTimeCategories(const std::vector<std::string>& list) {
    std::string out;
    AppendLine(out, "[Time catagories]");
    for (const std::string& name : list) AppendLine(out, name);
    return out;
}

void ParseTimeProjects(std::string_view bytes, TimeProjectList& into) {
    LineReader in(bytes);
    in.Skip(1);
    while (!in.AtEnd()) {
        std::string_view name = in.Next();
        if (name == "@") break;
        // Each text is taken before the next is read, so a file that ends inside a record
        // still gives the name, with whatever follows it empty.
        into.Names.emplace_back(name);
        in.Skip(1);
        into.Clients.emplace_back(in.Next());
        in.Skip(1);
        into.PrjIds.emplace_back(in.Next());
        in.Skip(1);
    }
}

void ParseTimeCategories(std::string_view bytes, std::vector<std::string>& into) {
    LineReader in(bytes);
    in.Skip(1);
    while (!in.AtEnd()) {
        std::string_view name = in.Next();
        if (name.empty()) break;
        into.emplace_back(name);
    }
}

}  // namespace veldrin
