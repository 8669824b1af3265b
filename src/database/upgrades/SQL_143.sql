/* A program release without changes to the schema: only its version is recorded. */
