// Reads a tree file back into a familytree.
//
// The file is read in pieces of at most 255 characters, however long its lines, and the
// topology is parsed with an explicit stack, so neither line length nor nesting depth costs
// memory or call depth beyond fixed limits. Every section is checked: a malformed file gives
// one KeldoError naming the file and the fault, and the tree is left empty, never half-read.

#include "treeio/tree_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/limits.h"
#include "platform/text.h"
#include "sequences/fasta_bytes.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

constexpr int piece_size = limits::name_buffer;   // the longest piece and its terminating zero byte
constexpr int first_id = -1;           // -1 labels an inner node
constexpr int last_id = familytree::max_sequences - 1;  // ids and counts are 32-bit
constexpr char start_of_text = '\0';   // stands for "no delimiter yet" before the first token

[[noreturn]] void fail(const std::string& what) { throw KeldoError(what); }

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_delimiter(char c) { return c != '\0' && std::strchr("():,;<>/", c) != nullptr; }

// A state or sequence letter: what the FASTA reader lets into a tree (the upper-case letters
// A-Z: bases, N and the IUPAC codes) and the gap '-' of the alignment.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || c == '-'; }

// A token as it can appear in a message: at most 20 characters, then "...".
std::string quoted(const char* text, int len) {
    constexpr int shown = 20;
    std::string token(text, static_cast<size_t>(len < shown ? len : shown));
    if (len > shown) token += "...";
    return keldo::quoted(token);
}

void check_readable(FILE* file) {
    if (std::ferror(file)) fail(std::string("cannot be read: ") + std::strerror(errno));
}

// Reads the next piece of the file into dest: the characters up to and including the next
// line end, at most `room` of them, followed by a zero byte. Returns 0 at the end of the file.
int read_piece(FILE* file, char* dest, int room) {
    int n = 0;
    while (n < room) {
        int c = std::getc(file);
        if (c == EOF) {
            check_readable(file);
            break;
        }
        if (c == '\0') fail("holds a zero byte");
        dest[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    dest[n] = '\0';
    return n;
}

// Reads a decimal number with optional '-' from a token. Magnitudes beyond any limit of the
// file are clamped, so that the caller's range check reports them.
bool parse_number(const char* text, int len, long long* value) {
    int i = 0;
    bool negative = len > 0 && text[0] == '-';
    if (negative) ++i;
    if (i == len) return false;
    long long v = 0;
    for (; i < len; ++i) {
        if (!is_digit(text[i])) return false;
        if (v < 1'000'000'000'000LL) v = v * 10 + (text[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

void skip_space(FILE* file) {
    int c;
    do c = std::getc(file);
    while (c != EOF && is_space(c));
    if (c == EOF) check_readable(file);
    else std::ungetc(c, file);
}

// Reads one white-space separated number from the file. Returns false at the end of the file.
bool read_number(FILE* file, long long* value, const char* what) {
    skip_space(file);
    char text[24];
    int len = 0;
    int c = std::getc(file);
    if (c == EOF) {
        check_readable(file);
        return false;
    }
    while (c != EOF && !is_space(c)) {
        if (len < static_cast<int>(sizeof text)) text[len++] = static_cast<char>(c);
        else fail(std::string(what) + " is not a number");
        c = std::getc(file);
    }
    if (c == EOF) check_readable(file);
    else std::ungetc(c, file);
    if (!parse_number(text, len, value)) fail(std::string(what) + " is not a number: " + quoted(text, len));
    return true;
}

// Reads the pieces of the following lines into dest, joined without their line ends ("\n" or
// "\r\n"), until a line that begins with '>' (when stop_at_mark) or the end of the file.
// Returns whether the '>' line was met; that line is consumed and dropped.
bool read_joined_lines(FILE* file, std::string& dest, int limit, bool stop_at_mark, const char* what) {
    char piece[piece_size];
    dest.clear();
    bool at_line_start = true;
    for (;;) {
        int n = read_piece(file, piece, piece_size - 1);
        if (n == 0) break;
        bool line_end = piece[n - 1] == '\n';
        if (at_line_start && stop_at_mark && piece[0] == '>') {
            while (!line_end && (n = read_piece(file, piece, piece_size - 1)) > 0) line_end = piece[n - 1] == '\n';
            return true;
        }
        int keep = line_end ? n - 1 : n;
        if (line_end && keep > 0 && piece[keep - 1] == '\r') --keep;
        // A '\r' cut from its '\n' by the piece's end: keep it only if no line end follows.
        if (!line_end && piece[n - 1] == '\r') {
            int c = std::getc(file);
            if (c == '\n') {
                line_end = true;
                --keep;
            } else if (c != EOF) {
                std::ungetc(c, file);
            }
        }
        for (int i = 0; i < keep; ++i) {
            if (piece[i] == ' ' || piece[i] == '\t' || static_cast<unsigned char>(piece[i]) < ' ')
                fail(std::string(what) + " holds a space or control character");
            if (!is_letter(piece[i]))
                fail(std::string(what) + " holds '" + shown_byte(static_cast<unsigned char>(piece[i])) + "': a tree holds only the letters A-Z and '-'");
        }
        if (static_cast<std::size_t>(keep) > static_cast<std::size_t>(limit) - dest.size())
            fail(std::string(what) + " is longer than the frame of " + std::to_string(limit) + " columns");
        dest.append(piece, static_cast<std::size_t>(keep));
        at_line_start = line_end;
    }
    return false;
}

// Builds the tree from the topology text, one delimiter at a time. The token in front of a
// delimiter is applied according to the delimiter before that token; then the delimiter acts.
// Every node is linked to its parent when its text ends, so on failure the open nodes on the
// stack are the roots of everything built.
class TopologyReader {
public:
    TopologyReader(familytree& tree, long long max_nodes) : tree(tree), max_nodes(max_nodes) {}
    TopologyReader(const TopologyReader&) = delete;
    TopologyReader& operator=(const TopologyReader&) = delete;

    void run(FILE* file, char* buffer);

private:
    familytree& tree;
    const long long max_nodes;           // nodes the header allows; more would only cost memory
    long long nodes = 0;                 // nodes opened by the text
    std::vector<phylonode*> stack;       // open nodes; all of them belong to the tree's pool
    std::vector<char> skip_left;         // the node was written "(" "," ...: its left child is empty
    int depth = 0;
    int labels = 0;                      // sequence labels met
    marker* current = nullptr;           // last marker of the list being filled
    char last = start_of_text;           // last delimiter met
    int pending_site = 0;
    char pending_from = 0;

    phylonode* top() const { return stack[depth - 1]; }
    void take(const char* token, int len, char delimiter);
    void apply_token(const char* token, int len, char delimiter);
    void act(char delimiter, bool empty_token);
    void push(phylonode* node);
    void pop_and_attach();
    int read_id(const char* token, int len) const;
    char read_state(const char* token, int len, const char* which) const;
    void register_sequence(phylonode* node, int id);
    void split(phylonode* node, int id);
};

void TopologyReader::run(FILE* file, char* buffer) {
    int len = static_cast<int>(std::strlen(buffer));
    int token_start = 0;
    int scan = 0;
    for (;;) {
        for (; scan < len; ++scan) {
            char c = buffer[scan];
            if (!is_delimiter(c)) continue;
            take(buffer + token_start, scan - token_start, c);
            token_start = scan + 1;
            if (c == ';') {
                std::memmove(buffer, buffer + token_start, len - token_start + 1);
                tree.top.lchild = stack[0];
                stack[0]->parent = nullptr;
                tree.nseq = labels;
                return;
            }
        }
        // Keep the start of a token cut by the piece's end and read on behind it.
        std::memmove(buffer, buffer + token_start, len - token_start);
        len -= token_start;
        scan = len;
        token_start = 0;
        buffer[len] = '\0';
        if (len >= piece_size - 1) fail("a token is longer than " + std::to_string(piece_size - 1) + " characters");
        int n = read_piece(file, buffer + len, piece_size - 1 - len);
        if (n == 0) fail("the file ends before the ';' that closes the topology");
        len += n;
    }
}

void TopologyReader::take(const char* token, int len, char delimiter) {
    apply_token(token, len, delimiter);
    act(delimiter, len == 0);
    last = delimiter;
}

// Applies the token by the delimiter in front of it, and checks that the delimiter behind it
// may follow.
void TopologyReader::apply_token(const char* token, int len, char next) {
    auto expect = [&](const char* allowed, const char* after) {
        if (std::strchr(allowed, next) == nullptr)
            fail(std::string("unexpected '") + next + "' after " + after + " " + quoted(token, len));
    };
    switch (last) {
    case start_of_text:
    case '(':
    case ',':
        if (len > 0) {
            expect(":", "the node label");
            int id = read_id(token, len);
            phylonode* node = tree.new_node(id);
            push(node);
            current = node->markers;
            if (id != -1) register_sequence(node, id);
        } else if (next != '(' && !(next == ',' && last == '(')) {
            fail(std::string("a node is missing before '") + next + "'");
        }
        break;
    case ')': {
        if (len == 0) fail("a closing ')' is not followed by the node's label");
        expect(":", "the node label");
        int id = read_id(token, len);
        phylonode* node = top();
        node->id = id;
        current = node->markers;
        if (id != -1) {
            register_sequence(node, id);
            if (depth > 1 && node->lchild != nullptr && node->rchild == nullptr) split(node, id);
        }
        break;
    }
    case ':': {
        long long nmut = 0;
        if (!parse_number(token, len, &nmut) || nmut < INT32_MIN || nmut > INT32_MAX)
            fail("the mutation count " + quoted(token, len) + " is not a number");
        expect("<,);", "the mutation count");
        top()->nmut = static_cast<int>(nmut);
        break;
    }
    case '<': {
        // A site id, optionally followed by the letter i or d (the kind follows from the states).
        int digits = len;
        if (digits > 0 && (token[digits - 1] == 'i' || token[digits - 1] == 'd')) --digits;
        long long site = 0;
        if (digits == 0 || token[0] == '-' || !parse_number(token, digits, &site))
            fail("the marker site " + quoted(token, len) + " is not a site id");
        if (site >= tree.ncol)
            fail("the marker site " + std::to_string(site) + " is outside the frame of " +
                 std::to_string(tree.ncol) + " columns");
        expect(">", "the marker site");
        pending_site = static_cast<int>(site);
        break;
    }
    case '>':
        pending_from = read_state(token, len, "parent");
        expect("/", "the marker state");
        break;
    case '/': {
        char to = read_state(token, len, "child");
        expect("<,);", "the marker state");
        current->next = tree.new_marker(pending_site, pending_from, to, current->next);
        current = current->next;
        break;
    }
    default:
        break;
    }
}

void TopologyReader::act(char delimiter, bool empty_token) {
    switch (delimiter) {
    case '(':
        push(tree.new_node(-1));
        break;
    case ',':
        if (last == '(' && empty_token) {
            skip_left[depth - 1] = true;   // "(" "," : the node has only a right child
            break;
        }
        if (depth < 2) fail("',' outside any parentheses");
        pop_and_attach();
        break;
    case ')':
        if (depth < 2) fail("unbalanced parentheses: ')' without its '('");
        pop_and_attach();
        break;
    case ';':
        if (depth != 1)
            fail("unbalanced parentheses: " + std::to_string(depth - 1) + " '(' not closed before ';'");
        break;
    default:
        break;
    }
}

void TopologyReader::push(phylonode* node) {
    if (++nodes > max_nodes)
        fail("the topology holds more than the " + std::to_string(max_nodes) +
             " nodes its header's node count allows (nesting or nodes the header does not declare)");
    // The stacks grow with the depth of the text; depth counts the entries in use.
    if (static_cast<std::size_t>(depth) == stack.size()) {
        stack.push_back(node);
        skip_left.push_back(false);
    } else {
        stack[depth] = node;
        skip_left[depth] = false;
    }
    ++depth;
}

// The node on top of the stack has ended: link it under the node below it, as its left
// child, else its right child, else (a third child) through a new inner node that takes the
// parent's left child and this node, so (A,B,C) reads as ((A,C),B).
void TopologyReader::pop_and_attach() {
    phylonode* child = stack[--depth];
    phylonode* parent = top();
    bool left_free = parent->lchild == nullptr && !(skip_left[depth - 1] && parent->rchild == nullptr);
    if (left_free) {
        familytree::join_tree(child, parent, 0);
    } else if (parent->rchild == nullptr) {
        familytree::join_tree(child, parent, 1);
    } else {
        phylonode* joint = tree.new_node(-1);
        joint->nmut = 0;
        familytree::join_tree(parent->lchild, joint, 0);
        familytree::join_tree(child, joint, 1);
        familytree::join_tree(joint, parent, 0);
    }
}

int TopologyReader::read_id(const char* token, int len) const {
    long long id = 0;
    if (!parse_number(token, len, &id)) fail("the node label " + quoted(token, len) + " is not a number");
    if (id < first_id || id > last_id)
        fail("the sequence id " + std::to_string(id) + " is outside -1.." + std::to_string(last_id));
    return static_cast<int>(id);
}

char TopologyReader::read_state(const char* token, int len, const char* which) const {
    if (len != 1)
        fail(std::string("a marker's ") + which + " state " + (len == 0 ? "is missing" : "is not one letter: " + quoted(token, len)));
    if (!is_letter(token[0]))
        fail(std::string("a marker's ") + which + " state is '" + shown_byte(static_cast<unsigned char>(token[0])) +
             "': a state is one of the letters A-Z or '-'");
    return token[0];
}

void TopologyReader::register_sequence(phylonode* node, int id) {
    if (tree.node_of(id) != nullptr) fail("the sequence id " + std::to_string(id) + " is used twice");
    tree.set_node_of(id, node);
    ++labels;
}

// A sequence node below the root with only a left child becomes an inner node, with the
// sequence as a new leaf on a branch without mutations to its right.
void TopologyReader::split(phylonode* node, int id) {
    phylonode* leaf = tree.new_node(id);
    leaf->nmut = 0;
    familytree::join_tree(leaf, node, 1);
    tree.set_node_of(id, leaf);
    node->id = -1;
}

// Releases the tree and every link into it, leaving an empty frame.
void clear_tree(familytree& tree) {
    tree.free_familytree();
    tree.nseq = 0;
    tree.ncol = 0;
    tree.frame.comb_root[0] = '\0';
    tree.frame.root_seq[0] = '\0';
}

// The header's first number counts the branches, 2 n - 2 for n sequences: a tree written by
// keldo has at most one node more. Twice that leaves room for chains of single children, and
// the bound keeps a file of deep nesting or endless nodes (a small gzip file can unpack to
// hundreds of millions of '(') from taking memory the header never declared.
long long max_topology_nodes(long long declared) { return 2 * (std::max(declared, 0LL) + 1); }

// The header gives the frame's column count. The frame is not grown to it here: only the
// combined root and the root sequence, which must hold that many letters, make the file
// earn its frame, so a damaged count cannot claim memory the file does not back.
// Returns the most nodes the topology may hold.
long long read_header(familytree& tree, FILE* file) {
    long long values[3];
    for (long long& v : values)
        if (!read_number(file, &v, "the header")) fail("the file ends inside the header");
    if (values[1] < 0 || values[1] > familytree::max_columns)
        fail("the frame size " + std::to_string(values[1]) + " is outside 0.." +
             std::to_string(familytree::max_columns));
    tree.ncol = static_cast<int>(values[1]);
    skip_space(file);
    return max_topology_nodes(values[0]);
}

void check_rest_is_space(const char* text, const char* where) {
    for (const char* p = text; *p != '\0'; ++p)
        if (!is_space(*p)) fail(std::string("unexpected text after ") + where);
}

// A line "start length": the next `length` columns take the site ids start, start+1, ...
struct SiteRun {
    int start;
    int length;
};

// The first site id that two runs share, or -1 when none does.
int first_shared_site(std::vector<SiteRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const SiteRun& a, const SiteRun& b) { return a.start < b.start; });
    for (std::size_t k = 1; k < runs.size(); ++k)
        if (runs[k].start < runs[k - 1].start + runs[k - 1].length) return runs[k].start;
    return -1;
}

// The site runs, up to the line "-1 0" that ends them. Together they must give every column
// one site id and every site id one column.
std::vector<SiteRun> read_site_runs(int ncol, FILE* file) {
    std::vector<SiteRun> runs;
    int column = 0;
    for (;;) {
        long long start = 0, length = 0;
        if (!read_number(file, &start, "a site run") || !read_number(file, &length, "a site run"))
            fail("the file ends before the line \"-1 0\" that closes the site runs");
        if (start == -1) break;
        if (start < 0 || length < 1 || start + length > ncol)
            fail("the site run " + std::to_string(start) + " " + std::to_string(length) +
                 " lies outside the frame of " + std::to_string(ncol) + " columns");
        if (length > ncol - column)
            fail("the site runs cover more than the frame's " + std::to_string(ncol) + " columns");
        runs.push_back({static_cast<int>(start), static_cast<int>(length)});
        column += static_cast<int>(length);
    }
    if (const int site = first_shared_site(runs); site != -1)
        fail("the site id " + std::to_string(site) + " is given to two columns");
    if (column != ncol)
        fail("the site runs cover " + std::to_string(column) + " of the frame's " + std::to_string(ncol) +
             " columns");
    char rest[piece_size];
    read_piece(file, rest, piece_size - 1);
    check_rest_is_space(rest, "\"-1 0\"");
    return runs;
}

struct FrameTexts {
    std::string comb_root;
    std::string root_seq;
};

FrameTexts read_sequences(int ncol, FILE* file) {
    FrameTexts texts;
    if (!read_joined_lines(file, texts.comb_root, ncol, true, "the combined root"))
        fail("the file ends before the '>' line that closes the combined root");
    read_joined_lines(file, texts.root_seq, ncol, false, "the root sequence");
    const std::pair<const std::string*, const char*> checked[] = {{&texts.comb_root, "the combined root"},
                                                                  {&texts.root_seq, "the root sequence"}};
    for (auto [text, what] : checked) {
        if (text->size() != static_cast<std::size_t>(ncol))
            fail(std::string(what) + " has " + std::to_string(text->size()) + " letters, the frame " +
                 std::to_string(ncol) + " columns");
    }
    return texts;
}

// Grows the frame to the columns the file has shown it holds and fills it.
void fill_frame(familytree& tree, const std::vector<SiteRun>& runs, const FrameTexts& texts) {
    tree.reserve_columns(static_cast<std::size_t>(tree.ncol));
    int column = 0;
    for (const SiteRun& run : runs) {
        for (int k = 0; k < run.length; ++k, ++column) {
            tree.frame.loci_id[column] = run.start + k;
            tree.frame.pos_id[run.start + k] = column;
        }
    }
    std::memcpy(tree.frame.comb_root.get(), texts.comb_root.c_str(), texts.comb_root.size() + 1);
    std::memcpy(tree.frame.root_seq.get(), texts.root_seq.c_str(), texts.root_seq.size() + 1);
}

// Reads the topology from the file's position through its ';'. `buffer` (256 bytes) holds
// text read before and not yet parsed; on return it holds what followed the ';' in the last
// piece read. On failure everything built is released and the tree has no nodes.
void load_topology(familytree& tree, FILE* file, char* buffer, long long max_nodes) {
    try {
        TopologyReader reader(tree, max_nodes);
        reader.run(file, buffer);
    } catch (const KeldoError& e) {
        tree.free_familytree();
        throw KeldoError(std::string("topology: ") + e.what());
    } catch (...) {
        tree.free_familytree();
        throw;
    }
}

void read_tree(familytree& tree, FILE* file) {
    const long long max_nodes = read_header(tree, file);
    char buffer[piece_size] = "";
    load_topology(tree, file, buffer, max_nodes);
    check_rest_is_space(buffer, "the topology's ';'");
    const std::vector<SiteRun> runs = read_site_runs(tree.ncol, file);
    const FrameTexts texts = read_sequences(tree.ncol, file);
    fill_frame(tree, runs, texts);
}

}  // namespace

void load_tree_from_stream(familytree& tree, FILE* file, const char* name) {
    clear_tree(tree);
    try {
        read_tree(tree, file);
    } catch (const KeldoError& e) {
        clear_tree(tree);
        throw KeldoError(std::string("tree file \"") + name + "\": " + e.what());
    } catch (...) {
        clear_tree(tree);
        throw;
    }
}

void load_tree(familytree& tree, const char* path) {
    clear_tree(tree);
    InputFile input(path, "tree file");  // plain or gzip-compressed
    try {
        load_tree_from_stream(tree, input.stream(), path);
    } catch (const KeldoError&) {
        input.throw_failure();  // a read error or damaged gzip data says more than the parse error
        throw;
    }
}

}  // namespace keldo
