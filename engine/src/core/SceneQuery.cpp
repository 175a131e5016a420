// SceneQuery: finding nodes by tag path and printing a scene as text, for tools, scripts and tests.
#include "engine/SceneQuery.h"

#include "engine/Armature.h"
#include "engine/TextEscape.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/Widget.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace eng {

// Turns a path such as "3/-1/12" into tags, tags into a node, and nodes into text. findByTagPath()
// takes the parsed tags one at a time, each search starting below the node found last. dumpTree()
// goes through the whole tree, giving each node an indented describeNode() line. The search passes
// over hidden nodes and everything below them, whereas the dump shows them with visible=0. Nothing
// is kept between calls, and the nodes returned stay owned by their tree.
bool parseTagPath(const std::string& text, std::vector<int>* tags) {
    tags->clear();
    size_t i = 0;
    // The equality lets a trailing slash produce an empty last part, so "3/" is refused just like
    // "/3" and "3//4".
    while (i <= text.size()) {
        const size_t slash = text.find('/', i);
        const std::string part = text.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // The limit counts the minus sign too, so the lowest tag accepted is -999999999. On
        // failure the output may already hold the earlier parts.
        if (part.empty() || part.size() > 10) return false;
        size_t k = part[0] == '-' ? 1 : 0;
        if (k == part.size()) return false;
        for (; k < part.size(); ++k)
            if (part[k] < '0' || part[k] > '9') return false;
        // Ten digits can exceed int, and atoi would hand back whatever it wrapped to.
        const long long tag = std::strtoll(part.c_str(), nullptr, 10);
        if (tag < INT_MIN || tag > INT_MAX) return false;
        tags->push_back(static_cast<int>(tag));
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    return !tags->empty();
}

namespace {

// Depth first: everything below one child is searched before its next sibling is looked at.
Node* findDeep(Node* n, int tag) {
    for (const auto& c : n->getChildren()) {
        if (!c->isVisible()) continue;
        if (c->getTag() == tag) return c.get();
        if (Node* f = findDeep(c.get(), tag)) return f;
    }
    return nullptr;
}

// A direct child wins over a deeper match, even one below an earlier sibling. Because the second
// pass goes deeper, a path may leave out levels between two tags.
Node* findStep(Node* n, int tag) {
    for (const auto& c : n->getChildren())
        if (c->isVisible() && c->getTag() == tag) return c.get();
    for (const auto& c : n->getChildren()) {
        if (!c->isVisible()) continue;
        if (Node* f = findDeep(c.get(), tag)) return f;
    }
    return nullptr;
}

std::string num(float v) {
    char buf[32];
    // Whole values lose their decimals: 3 prints as "3", 2.5 as "2.50".
    if (v == static_cast<float>(static_cast<long long>(v))) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// Spaces separate the fields of a dump line, so a name must contain none, and an empty one becomes
// "-" to keep its field filled.
std::string noSpaces(std::string s) {
    for (char& c : s)
        if (c == ' ' || c == '\t' || c == '\n') c = '_';
    return s.empty() ? "-" : s;
}

// A label may hold anything a table or the player's data gave it: the dump stays one line a node,
// and a NUL inside does not end the output that carries it.
std::string quoted(const std::string& s) { return "\"" + escapedText(s) + "\""; }

void dumpInto(const Node* n, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += describeNode(n);
    out += '\n';
    for (const auto& c : n->getChildren()) dumpInto(c.get(), depth + 1, out);
}

} // namespace

// An empty list gives back the root itself; a step that finds nothing ends the search with null.
Node* findByTagPath(Node* root, const std::vector<int>& tags) {
    Node* n = root;
    for (int tag : tags) {
        if (!n) return nullptr;
        n = findStep(n, tag);
    }
    return n;
}

// The centre is taken in the node's own unscaled space; the conversion then applies the scale and
// rotation of the node and its ancestors.
Vec2 nodeCentreInWorld(const Node* n) {
    const Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

std::string describeNode(const Node* n) {
    std::string line;
    line.reserve(160);
    line += "tag=";
    line += std::to_string(n->getTag());
    line += " z=";
    line += std::to_string(n->getLocalZOrder());
    line += " kind=";
    line += n->kind();
    line += " name=";
    line += noSpaces(n->describe());
    line += n->isVisible() ? " visible=1" : " visible=0";
    line += " pos=";
    line += num(n->getPositionX());
    line += ',';
    line += num(n->getPositionY());
    line += " opacity=";
    line += std::to_string(n->getOpacity());
    // The first matching type supplies the text, and a button without a title gets no text field
    // at all.
    if (auto* t = dynamic_cast<const Text*>(n)) line += " text=" + quoted(t->getString());
    else if (auto* a = dynamic_cast<const TextAtlas*>(n)) line += " text=" + quoted(a->getString());
    else if (auto* b = dynamic_cast<const Button*>(n); b && !b->getTitleText().empty()) line += " text=" + quoted(b->getTitleText());
    const Size s = n->getContentSize();
    line += " size=" + num(s.width) + "x" + num(s.height);
    // Fields from here on appear only when they differ from the usual, apart from a widget's
    // enabled. An even scale prints once, as "scale=2", an uneven one as "scale=2,1".
    if (n->getScaleX() != 1 || n->getScaleY() != 1) {
        line += " scale=";
        line += num(n->getScaleX());
        if (n->getScaleX() != n->getScaleY()) {
            line += ',';
            line += num(n->getScaleY());
        }
    }
    if (n->getRotation() != 0) line += " rotation=" + num(n->getRotation());
    if (auto* w = dynamic_cast<const Widget*>(n)) {
        line += std::string(" enabled=") + (w->isEnabled() ? "1" : "0");
        if (w->isTouchEnabled()) line += " touch=1";
        if (!w->isBright()) line += " bright=0";
    }
    if (n->getNumberOfRunningActions() > 0) line += " actions=" + std::to_string(n->getNumberOfRunningActions());
    return line;
}

std::string dumpTree(const Node* root) {
    std::string out;
    // A null root gives an empty string.
    if (root) dumpInto(root, 0, out);
    return out;
}

} // namespace eng
