#pragma once

#include <cmark-gfm/node.h>

namespace TreeWalk {

// Visits the nodes under `root` (not `root` itself) in document order,
// without recursion: `visit(node)` returns whether to go into the node's
// children.
template <typename Visit>
void eachNode(cmark_node *root, const Visit &visit)
{
    cmark_node *node = root->first_child;
    while (node) {
        if (visit(node) && node->first_child) {
            node = node->first_child;
            continue;
        }
        while (node != root && !node->next)
            node = node->parent;
        if (node == root)
            break;
        node = node->next;
    }
}

} // namespace TreeWalk
