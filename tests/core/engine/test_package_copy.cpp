// Tests come with the change that builds this part.
