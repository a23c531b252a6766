// The kernel's table of named variables and the expansion of "${name}"
// references inside texts.
//
// Lock order: the table's lock before a variable's lock. Expansion releases
// the table lock before it takes a variable's lock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "kernel/locks.h"
#include "kernel/variable.h"

namespace zqv {

class cVariableTable {
 public:
  cVariableTable();
  ~cVariableTable();
  cVariableTable(const cVariableTable&) = delete;
  cVariableTable& operator=(const cVariableTable&) = delete;

  // Finds the name, inserting a new VAR_INT 0 when it is absent. The pointer
  // stays valid until the table is cleared, taken over or destroyed.
  cVariable* Get(std::string name);
  cVariable* GetCopy(std::string name);
  // True when the name is in the table; inserts nothing.
  bool Exists(const std::string& name);
  // Destroys every variable.
  void Clear();
  // A copy of every variable (each with a lock of its own), owned by the caller.
  std::unique_ptr<cVariableTable> Clone();
  // This table ends with the other's variables, its own are destroyed and the
  // other table is left empty. Null does nothing.
  void TakeOver(cVariableTable* other);
  // Exchanges the two tables' values name by name, under both locks. The
  // variables themselves stay where they are, so pointers taken from either
  // table stay valid and keep their names. A name held by one table only is
  // added to the other, and the side that lacked it reads integer 0, as a
  // new variable would.
  void swap(cVariableTable& other);

  // Replaces every "${[prefix|]name}" reference in the text; out is emptied
  // first. References inside the braces are expanded before the name is read.
  void Expand(std::string text, std::string& out);
  // The same for UTF-16 texts.
  void ExpandWide(std::u16string text, std::u16string& out);
  // Expands the text and solves it as an arithmetic expression.
  float Evaluate(std::string text);

  // Visits every (name, variable) under the table's lock; the visitor takes
  // a variable's own lock while it reads it.
  void ForEach(const std::function<void(const std::string&, cVariable&)>& visit);

 private:
  template <class Text>
  void ExpandText(const Text& text, Text& out, int nesting);
  cVariable* Find(const std::string& name);

  cXCriticalSection m_lock;
  std::unordered_map<std::string, cVariable> m_variables;
};

}  // namespace zqv
