// Keeps a library with no other sources well-formed while the subsystems fill in.
