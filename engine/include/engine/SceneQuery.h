// SceneQuery: finding nodes by tag path and printing a scene as text, for tools, scripts and tests.
#pragma once

#include "engine/Node.h"

#include <string>
#include <vector>

namespace eng {

// Parses "12/3/40" into tags; false on anything that is not a slash-separated list of integers.
bool parseTagPath(const std::string& text, std::vector<int>* tags);

// Each step looks for a visible node with that tag below the previous step's node: first
// among its direct children, then depth-first through each child's subtree in drawing order.
Node* findByTagPath(Node* root, const std::vector<int>& tags);

// Centre of the node's content rectangle in design space.
Vec2 nodeCentreInWorld(const Node* n);

// One line per node, indented two spaces per depth:
// tag=N z=N kind=K name=NAME visible=0|1 pos=X,Y opacity=N [text="..."] size=WxH scale=S [enabled=0|1]
std::string dumpTree(const Node* root);
std::string describeNode(const Node* n);

} // namespace eng
