// Keeps the support library non-empty; helpers live in headers.
namespace testsupport { int anchor = 0; }
