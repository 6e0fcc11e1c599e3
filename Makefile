# The two entry points of the README; each does its own set-up.
.PHONY: install build frontend host run test lint format bench clean

install:
	bash scripts/install.sh

# The page is built again when it is missing or a file it is made from is newer than it.
frontend: install
	cd frontend && if [ ! -f dist/index.html ] || [ -n "$$(find . ../icons -path ./node_modules -prune -o \
	  -path ./dist -prune -o -path ./test-results -prune -o -type f -newer dist/index.html -print -quit)" ]; then \
	  npm run build; else echo "frontend: dist is newer than every file it is made from"; fi

host: frontend
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$$(nproc)

build: host

run: build
	bash scripts/run.sh

test: build
	bash scripts/test.sh

lint: install
	bash scripts/lint.sh

format: install
	bash scripts/format.sh

bench: build
	bash scripts/bench.sh $(NAME)

clean:
	rm -rf build frontend/dist test-results
