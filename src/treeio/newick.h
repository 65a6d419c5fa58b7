#pragma once

class familytree;

// Writes the tree as Newick: leaves are labelled with their sequence index, every branch has
// the mutation count `nmut` of the node below it as its length. A sequence node with
// children (the root sequence) is written as an unlabelled inner node with the sequence as
// an extra leaf at length 0, so that every sequence is a leaf and viewers that ignore inner
// labels still show it. Written without recursion. Throws KeldoError when the file cannot
// be written.
void save_newick(const familytree& tree, const char* path);
