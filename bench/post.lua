-- wrk script for bench/run: every request saves a new thread from a poster
-- of its own (a name no other request uses), as the entry form posts it.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local counter = 0
request = function()
  counter = counter + 1
  local name = "bench" .. id .. "x" .. counter .. "x" .. os.time()
  local body = "Name=" .. name .. "&E-Mail=" .. name .. "%40example.com&icq=&pro=SQL" ..
      "&quest=ASP&topic=benchmark&message=one+save+of+the+benchmark&replyid=&windows="
  return wrk.format("POST", "/sortsave.asp",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
