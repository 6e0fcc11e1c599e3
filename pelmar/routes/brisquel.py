def register(router, app):
    pass
