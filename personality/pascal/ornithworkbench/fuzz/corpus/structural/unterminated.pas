@ğbegin
  repeat
    try
 { unterminated begin
