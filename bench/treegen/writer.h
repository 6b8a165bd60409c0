#pragma once

#include "plan.h"

#include <QByteArray>

#include <string>
#include <vector>

// Creates root (which must not exist yet) with the plan's folders and files,
// writing on several threads. digests receives the SHA-1 of every file, in
// plan order, so the truth rests on the bytes written and not on the recipes.
bool writeTree(const std::string &root, const Plan &plan, int jobs,
               std::vector<QByteArray> *digests, std::string *error);
