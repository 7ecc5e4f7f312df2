// Steps taken as an ordinary user: root may write any file and folder, so a test of one that
// cannot be written takes the identity "nobody" for those steps when it runs as root.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace vemmo::testing {

class OrdinaryUser {
 public:
  OrdinaryUser() {
    if (geteuid() != 0) return;
    // The saved identity stays root, so that the destructor may return to it; the real one
    // changes too, as access() asks with it.
    const passwd* p = getpwnam("nobody");
    if (p == nullptr || setresgid(p->pw_gid, p->pw_gid, 0) != 0 ||
        setresuid(p->pw_uid, p->pw_uid, 0) != 0) {
      ADD_FAILURE() << "cannot act as the user nobody";
      setresgid(0, 0, 0);
      return;
    }
    switched_ = true;
  }
  ~OrdinaryUser() {
    if (!switched_) return;
    EXPECT_EQ(setresuid(0, 0, 0), 0);
    EXPECT_EQ(setresgid(0, 0, 0), 0);
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

 private:
  bool switched_ = false;
};

}  // namespace vemmo::testing
