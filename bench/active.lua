-- wrk script for bench/run: each thread saves new threads as one poster of
-- the generated board ("poster0", "poster1", ... by thread), so every save
-- raises that poster's earlier entries, as an active poster's save does.
-- Each message is new (the same entry posted again is stored once).
local threads = 0
function setup(thread)
  thread:set("poster", threads)
  threads = threads + 1
end

local counter = 0
request = function()
  counter = counter + 1
  local name = "poster" .. poster
  local body = "Name=" .. name .. "&E-Mail=" .. name .. "%40example.com&icq=&pro=SQL" ..
      "&quest=ASP&topic=benchmark&message=save+" .. counter .. "+at+" .. os.time() .. "&replyid=&windows="
  return wrk.format("POST", "/sortsave.asp",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
